# Writes a stream library of what a drawing cannot hold, for the import
# tool's peer test with KLayout.
#
#   klayout -b -r strmin_unheld_klayout.py -rd out=FILE.CSF
#
# Database unit 1 nm (250 to a DRAV unit at 4 units per micrometre):
#   LEAF       a box
#   TURNED     LEAF placed at 45 and at 5.73 degrees, and at 90 (which a drawing holds)
#   SCALED     LEAF placed at magnification 2, and once at 1
#   ENDS       a one-point path with round ends (width 129), a round-ended path, a
#              path with custom extensions, and a flush and an extended path
#   LABELS     a box and three texts
import pya

layout = pya.Layout()
layout.dbu = 0.001
layer = layout.layer(1, 0)

leaf = layout.create_cell("LEAF")
leaf.shapes(layer).insert(pya.Box(0, 0, 2500, 1250))

turned = layout.create_cell("TURNED")
for angle, x in ((45, 0), (5.73, 10000), (90, 20000)):
    turned.insert(pya.DCellInstArray(leaf.cell_index(), pya.DCplxTrans(1, angle, False, x * 0.001, 0)))

scaled = layout.create_cell("SCALED")
for mag, x in ((2, 0), (1, 10000)):
    scaled.insert(pya.DCellInstArray(leaf.cell_index(), pya.DCplxTrans(mag, 0, False, x * 0.001, 0)))

ends = layout.create_cell("ENDS")
shapes = ends.shapes(layer)
shapes.insert(pya.Path([pya.Point(5000, 5000)], 129, 64, 64, True))
shapes.insert(pya.Path([pya.Point(0, 0), pya.Point(5000, 0)], 1000, 500, 500, True))
shapes.insert(pya.Path([pya.Point(0, 2500), pya.Point(5000, 2500)], 1000, 250, 750))
shapes.insert(pya.Path([pya.Point(0, 5000), pya.Point(5000, 5000)], 1000, 0, 0))
shapes.insert(pya.Path([pya.Point(0, 7500), pya.Point(5000, 7500)], 1000, 500, 500))

labels = layout.create_cell("LABELS")
labels.shapes(layer).insert(pya.Box(0, 0, 1000, 1000))
for i in range(3):
    labels.shapes(layer).insert(pya.Text("PIN%d" % i, pya.Trans(i * 250, 0)))

layout.write(out)
