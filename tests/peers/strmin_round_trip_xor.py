# Compares two stream files cell by cell: the original and what the round
# trip through the DRAV tools gave back.
#
#   klayout -b -r strmin_round_trip_xor.py -rd a=FIRST -rd b=SECOND -rd result=RESULT
#
# Both must have the same database unit. For every cell of FIRST, SECOND must
# hold a cell of that name whose region on each layer (datatypes together)
# XORs to nothing with FIRST's, and whose placements, arrays taken member by
# member, are the same. RESULT gets "checked N cells" and one line per
# difference.
import pya

first = pya.Layout()
first.read(a)
second = pya.Layout()
second.read(b)


def regions(layout, cell):
    by_layer = {}
    for index in layout.layer_indexes():
        info = layout.get_info(index)
        region = by_layer.setdefault(info.layer, pya.Region())
        region.insert(pya.Region(cell.shapes(index)))
    return by_layer


def placements(layout, cell):
    found = []
    for inst in cell.each_inst():
        name = layout.cell(inst.cell_index).name
        array = inst.cell_inst
        for i in range(max(array.na, 1)):
            for j in range(max(array.nb, 1)):
                t = array.cplx_trans
                disp = t.disp + (array.a * i if array.na > 0 else pya.Vector()) + (array.b * j if array.nb > 0 else pya.Vector())
                found.append((name, round(t.angle, 9), round(t.mag, 9), t.is_mirror(), disp.x, disp.y))
    return sorted(found)


failures = []
if abs(first.dbu - second.dbu) > 1e-12:
    failures.append("database units %g and %g" % (first.dbu, second.dbu))
checked = 0
for cell in first.each_cell():
    other = second.cell(cell.name)
    if other is None:
        failures.append("%s: missing" % cell.name)
        continue
    checked += 1
    mine, theirs = regions(first, cell), regions(second, other)
    for layer in sorted(set(mine) | set(theirs)):
        diff = mine.get(layer, pya.Region()) ^ theirs.get(layer, pya.Region())
        if not diff.is_empty():
            failures.append("%s: layer %d differs" % (cell.name, layer))
    if placements(first, cell) != placements(second, other):
        failures.append("%s: placements differ" % cell.name)

with open(result, "w") as out:
    out.write("checked %d cells\n" % checked)
    for f in sorted(failures):
        out.write(f + "\n")
