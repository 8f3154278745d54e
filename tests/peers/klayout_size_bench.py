# Times KLayout sizing a set of polygons, for the expander's benchmark.
#
#   klayout -b -r klayout_size_bench.py -rd polygons=FILE -rd distance=D -rd result=RESULT
#
# FILE holds one polygon a line ("x,y" pairs separated by blanks). RESULT gets
# the number of polygons and the seconds the sizing took (reading excluded).
import time

import pya

shapes = []
with open(polygons) as source:
    for line in source:
        pairs = line.split()
        if pairs:
            shapes.append(pya.Polygon([pya.Point(int(x), int(y)) for x, y in (p.split(",") for p in pairs)]))

region = pya.Region()
for shape in shapes:
    region.insert(shape)
start = time.perf_counter()
sized = region.sized(int(distance))
count = sized.count()  # forces the result
elapsed = time.perf_counter() - start

with open(result, "w") as out:
    out.write("%d %.9f %d\n" % (len(shapes), elapsed, count))
