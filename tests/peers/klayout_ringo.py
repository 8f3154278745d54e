# Writes ringo.gds, the stream file of the README's example "from a stream
# file to a plot", with KLayout.
#
#   klayout -b -r klayout_ringo.py -rd out=FILE.gds
#
# Database unit 1 nm; every coordinate and width is a multiple of 250 nm, one
# DRAV unit at 4 units per micrometre, so the round trip is exact. INV and
# NAND2 hold boxes, polygons and paths with flush and extended ends; RINGO
# places them turned and mirrored.
import pya

layout = pya.Layout()
layout.dbu = 0.001


def u(v):
    return int(v * 250)


def layer(n):
    return layout.layer(n, 0)


inv = layout.create_cell("INV")
inv.shapes(layer(1)).insert(pya.Box(u(0), u(0), u(40), u(24)))
inv.shapes(layer(2)).insert(pya.Box(u(8), u(4), u(16), u(60)))
inv.shapes(layer(3)).insert(pya.Polygon([pya.Point(u(0), u(30)), pya.Point(u(40), u(30)),
                                         pya.Point(u(40), u(50)), pya.Point(u(20), u(56))]))
inv.shapes(layer(4)).insert(pya.Path([pya.Point(u(4), u(12)), pya.Point(u(36), u(12)), pya.Point(u(36), u(44))],
                                     u(4), 0, 0))

nand = layout.create_cell("NAND2")
nand.shapes(layer(1)).insert(pya.Box(u(0), u(0), u(60), u(24)))
nand.shapes(layer(2)).insert(pya.Box(u(12), u(4), u(20), u(60)))
nand.shapes(layer(2)).insert(pya.Box(u(36), u(4), u(44), u(60)))
nand.shapes(layer(5)).insert(pya.Path([pya.Point(u(4), u(56)), pya.Point(u(56), u(56))], u(8), u(4), u(4)))

ringo = layout.create_cell("RINGO")
for k, (rot, mirror, x, y) in enumerate([(0, False, 0, 0), (1, False, 200, 0), (2, True, 300, 100),
                                         (3, True, 100, 240)]):
    ringo.insert(pya.CellInstArray(inv.cell_index(), pya.Trans(rot, mirror, u(x), u(y))))
ringo.insert(pya.CellInstArray(nand.cell_index(), pya.Trans(0, False, u(400), u(0))))
ringo.shapes(layer(6)).insert(pya.Box(u(-20), u(-20), u(480), u(300)))

layout.write(out)
