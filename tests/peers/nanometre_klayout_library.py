# Writes a stream library on a 1 nm grid for the import tool's grid test.
#
#   klayout -b -r nanometre_klayout_library.py -rd out=FILE.CSF
#
# Database unit 1 nm; coordinates and widths are any whole number of
# nanometres within 20 um (so that at 1000 DRAV units per micrometre every
# value fits 16 bits), widths even. Leaf cells hold boxes, polygons and paths
# with flush and extended ends; TOP places them turned, mirrored and in an
# array.
import random

import pya

random.seed(20261221)
layout = pya.Layout()
layout.dbu = 0.001


def coordinate():
    return random.randint(-9000, 9000)


leaves = []
for i in range(6):
    cell = layout.create_cell("NL%d" % i)
    leaves.append(cell)
    for k in range(random.randint(4, 10)):
        layer = layout.layer(random.randint(1, 8), 0)
        kind = random.choice(["box", "polygon", "path"])
        x, y = coordinate(), coordinate()
        if kind == "box":
            cell.shapes(layer).insert(pya.Box(x, y, x + random.randint(1, 3001), y + random.randint(1, 3001)))
        elif kind == "polygon":
            w, h = random.randint(10, 2001), random.randint(10, 2001)
            pts = [pya.Point(x, y), pya.Point(x + w, y), pya.Point(x + w, y + h // 2), pya.Point(x + w // 3, y + h)]
            cell.shapes(layer).insert(pya.Polygon(pts))
        else:
            width = 2 * random.randint(5, 300)
            pts = [pya.Point(x, y), pya.Point(x + random.randint(100, 3001), y),
                   pya.Point(x + random.randint(100, 3001), y + random.randint(100, 3001))]
            ext = width // 2 if random.random() < 0.5 else 0
            cell.shapes(layer).insert(pya.Path(pts, width, ext, ext))
top = layout.create_cell("NTOP")
for i, leaf in enumerate(leaves):
    rot = i % 4
    mirror = i % 3 == 0
    top.insert(pya.CellInstArray(leaf.cell_index(), pya.Trans(rot, mirror, pya.Vector(coordinate(), coordinate()))))
top.insert(pya.CellInstArray(leaves[0].cell_index(), pya.Trans(pya.Vector(1001, -2503)), pya.Vector(3001, 0),
                             pya.Vector(0, 2999), 2, 2))
top.shapes(layout.layer(9, 0)).insert(pya.Box(-1, -1, 12345, 677))
layout.write(out)
