# Times KLayout writing a layout as GDS, for the stream export benchmark.
#
#   klayout -b -r klayout_write_bench.py -rd stream=FILE -rd out=OUT -rd result=RESULT
#
# Reads FILE (not timed), writes it again as OUT in GDS, and puts into RESULT
# the seconds the writing took, the seconds until the file had also reached
# the disk (as a replacement written safely must), and the bytes written.
import os
import time

import pya

layout = pya.Layout()
layout.read(stream)
start = time.perf_counter()
layout.write(out)
written = time.perf_counter() - start
descriptor = os.open(out, os.O_RDONLY)
os.fsync(descriptor)
os.close(descriptor)
synced = time.perf_counter() - start
with open(result, "w") as f:
    f.write("%.9f %.9f %d\n" % (written, synced, os.path.getsize(out)))
