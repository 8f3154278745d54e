# Writes a stream library for the import tool's peer test with KLayout.
#
#   klayout -b -r strmin_klayout_library.py -rd out=FILE.CSF -rd cells=N
#
# Database unit 1 nm; every coordinate and width is a multiple of 250 nm, one
# DRAV unit at 4 units per micrometre. Leaf cells hold boxes, polygons, paths
# with flush and extended ends, texts and shapes with properties; the cells
# above place them turned, mirrored and in regular arrays.
import random

import pya

count = int(cells)
random.seed(20261221)
layout = pya.Layout()
layout.dbu = 0.001
U = 250


def u(v):
    return v * U


leaves = []
for i in range(count * 2 // 3):
    cell = layout.create_cell("L%d" % i)
    leaves.append(cell)
    for k in range(random.randint(3, 12)):
        layer = layout.layer(random.randint(1, 10), 0)
        x, y = random.randint(-400, 400), random.randint(-400, 400)
        kind = k % 4
        if kind == 0:
            cell.shapes(layer).insert(pya.Box(u(x), u(y), u(x + random.randint(1, 60)), u(y + random.randint(1, 60))))
        elif kind == 1:
            pts = [pya.Point(u(x), u(y)), pya.Point(u(x + 30), u(y)), pya.Point(u(x + 45), u(y + 20)),
                   pya.Point(u(x + 10), u(y + 35))]
            cell.shapes(layer).insert(pya.Polygon(pts))
        elif kind == 2:
            pts = [pya.Point(u(x), u(y)), pya.Point(u(x + 50), u(y)), pya.Point(u(x + 50), u(y + 40))]
            width = u(2 * random.randint(1, 5))
            extended = random.random() < 0.5
            ext = width // 2 if extended else 0
            cell.shapes(layer).insert(pya.Path(pts, width, ext, ext))
        else:
            shape = cell.shapes(layer).insert(pya.Box(u(x), u(y), u(x + 5), u(y + 5)))
            shape.set_property(1, "prop %d" % i)
            cell.shapes(layer).insert(pya.Text("T%d" % k, pya.Trans(u(x), u(y))))

tops = []
for i in range(count - len(leaves)):
    cell = layout.create_cell("M%d" % i)
    tops.append(cell)
    for k in range(random.randint(1, 6)):
        child = random.choice(leaves)
        trans = pya.Trans(random.randint(0, 3), random.random() < 0.5, u(random.randint(-500, 500)),
                          u(random.randint(-500, 500)))
        if k % 3 == 2:
            a = pya.Vector(u(random.randint(1, 50)), 0)
            b = pya.Vector(0, u(random.randint(1, 50)))
            cell.insert(pya.CellInstArray(child.cell_index(), trans, a, b, random.randint(1, 4), random.randint(1, 3)))
        else:
            cell.insert(pya.CellInstArray(child.cell_index(), trans))

layout.write(out)
