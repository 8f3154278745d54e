# Times KLayout reading a stream file, for the import tool's benchmark.
#
#   klayout -b -r klayout_read_bench.py -rd gds=FILE -rd result=RESULT
#
# RESULT gets the seconds Layout.read took and the number of cells read.
import time

import pya

layout = pya.Layout()
start = time.perf_counter()
layout.read(gds)
elapsed = time.perf_counter() - start
with open(result, "w") as out:
    out.write("%.9f %d\n" % (elapsed, layout.cells()))
