# Writes the stream file of the import tool's benchmark with KLayout.
#
#   klayout -b -r strmin_bench_library.py -rd out=FILE -rd structures=N
#
# N structures within the import tool's limits, each of 2000 boxes and 1500
# polygons of 8 corners on 8 layers, and a top structure placing them all:
# about 270 kB a structure. Database unit 1 nm, coordinates on a 250 nm grid.
import random

import pya

random.seed(5)
layout = pya.Layout()
layout.dbu = 0.001
U = 250
layers = [layout.layer(n, 0) for n in range(1, 9)]
top = layout.create_cell("TOP")
for s in range(int(structures)):
    cell = layout.create_cell("S%d" % s)
    for k in range(2000):
        x, y = random.randint(-5000, 5000) * U, random.randint(-5000, 5000) * U
        cell.shapes(layers[k % 8]).insert(pya.Box(x, y, x + random.randint(1, 40) * U, y + random.randint(1, 40) * U))
    for k in range(1500):
        x, y = random.randint(-5000, 5000) * U, random.randint(-5000, 5000) * U
        w, h = random.randint(2, 30) * U, random.randint(2, 30) * U
        pts = [(0, 0), (3 * w, 0), (3 * w, h), (2 * w, h), (2 * w, 2 * h), (w, 2 * h), (w, h), (0, h)]
        cell.shapes(layers[k % 8]).insert(pya.Polygon([pya.Point(x + a, y + b) for a, b in pts]))
    # Placed within the 16-bit range of DRAV units at 4 per micrometre.
    top.insert(pya.CellInstArray(cell.cell_index(), pya.Trans((s % 20) * 1500 * U, (s // 20) * 1500 * U)))
# The name ends in .CSF, which KLayout does not know as a stream file.
options = pya.SaveLayoutOptions()
options.format = "GDS2"
layout.write(out, options)
