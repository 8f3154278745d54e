# Writes a stream library holding only what a drawing can hold, for the
# round trip of the import tool's peer test with KLayout.
#
#   klayout -b -r strmin_held_klayout.py -rd out=FILE.CSF
#
# Database unit 1 nm, every value a multiple of 250 nm (one DRAV unit at 4
# units per micrometre). LEAF holds boxes, polygons, flush and extended paths
# and a text; MID places LEAF in all eight orientations and as an array;
# TOP places MID turned and mirrored, and LEAF as an array.
import pya

layout = pya.Layout()
layout.dbu = 0.001
U = 250

leaf = layout.create_cell("LEAF")
for l in (1, 2, 3):
    shapes = leaf.shapes(layout.layer(l, 0))
    shapes.insert(pya.Box(0, 0, 10 * U * l, 4 * U))
    shapes.insert(pya.Polygon([pya.Point(0, 0), pya.Point(12 * U, 0), pya.Point(16 * U, 8 * U), pya.Point(2 * U, 6 * U)]))
    pts = [pya.Point(0, 20 * U), pya.Point(30 * U, 20 * U), pya.Point(30 * U, 40 * U)]
    shapes.insert(pya.Path(pts, 4 * U, 0, 0))
    shapes.insert(pya.Path([p + pya.Vector(0, 30 * U) for p in pts], 2 * U, U, U))
    shapes.insert(pya.Text("PIN%d" % l, pya.Trans(U, U)))

mid = layout.create_cell("MID")
for code in range(8):
    trans = pya.Trans(code % 4, code >= 4, 60 * U * code, 8 * U)
    mid.insert(pya.CellInstArray(leaf.cell_index(), trans))
mid.insert(pya.CellInstArray(leaf.cell_index(), pya.Trans(0, 0), pya.Vector(50 * U, 0), pya.Vector(0, 70 * U), 3, 2))
mid.shapes(layout.layer(4, 0)).insert(pya.Box(-4 * U, -4 * U, 4 * U, 4 * U))

top = layout.create_cell("TOP")
top.insert(pya.CellInstArray(mid.cell_index(), pya.Trans(1, True, 100 * U, -20 * U)))
top.insert(pya.CellInstArray(mid.cell_index(), pya.Trans(2, False, -300 * U, 400 * U)))
top.insert(pya.CellInstArray(leaf.cell_index(), pya.Trans(3, False, 0, 0), pya.Vector(0, 60 * U), pya.Vector(80 * U, 0), 2, 2))

layout.write(out)
