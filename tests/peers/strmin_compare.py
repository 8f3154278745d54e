# Compares the cells of a stream file, as KLayout reads it, with what the
# import tool wrote for them.
#
#   klayout -b -r strmin_compare.py -rd gds=FILE.CSF -rd dump=DUMP -rd scale=250 -rd result=RESULT
#
# DUMP holds, one a line, the records of the PXF files in DRAV units:
#   CELL name
#   B layer x1 y1 x2 y2
#   P layer width x y x y ...     (width < 0: extended ends, > 0 flush, 0 polygon)
#   C name orientation dx dy
# For every cell of the stream file the region of each layer (datatype 0) must
# equal the region of the dumped shapes scaled to database units, and the
# placements, arrays taken member by member, must be the same. RESULT gets
# "checked N cells" and one line per difference.
import pya

s = int(scale)
layout = pya.Layout()
layout.read(gds)

dumped = {}
current = None
with open(dump) as source:
    for line in source:
        words = line.split()
        if not words:
            continue
        if words[0] == "CELL":
            current = dumped.setdefault(words[1], {"shapes": {}, "refs": []})
            continue
        if words[0] == "C":
            current["refs"].append((words[1], int(words[2]), int(words[3]) * s, int(words[4]) * s))
            continue
        layer = int(words[1])
        region = current["shapes"].setdefault(layer, pya.Region())
        v = [int(w) * s for w in words[2:]]
        if words[0] == "B":
            region.insert(pya.Box(v[0], v[1], v[2], v[3]))
        else:
            width = v[0]
            pts = [pya.Point(v[i], v[i + 1]) for i in range(1, len(v) - 1, 2)]
            if width == 0:
                region.insert(pya.Polygon(pts))
            else:
                w = abs(width)
                ext = w // 2 if width < 0 else 0
                region.insert(pya.Path(pts, w, ext, ext).polygon())

failures = []
checked = 0
for cell in layout.each_cell():
    name = cell.name
    got = dumped.get(name)
    if got is None:
        failures.append("%s: no PXF file" % name)
        continue
    checked += 1
    for li in layout.layer_indexes():
        info = layout.get_info(li)
        expected = pya.Region(cell.shapes(li))
        actual = got["shapes"].get(info.layer, pya.Region()) if info.datatype == 0 else pya.Region()
        if not (expected ^ actual).is_empty():
            failures.append("%s layer %d: regions differ" % (name, info.layer))
    refs = []
    for inst in cell.each_inst():
        child = layout.cell(inst.cell_index).name
        for member in inst.cell_inst.each_trans():
            # KLayout's codes 4 to 7 are mirrored about the x axis and then
            # turned, as the orientation codes of a placement are.
            refs.append((child, member.rot, member.disp.x, member.disp.y))
    if sorted(refs) != sorted(got["refs"]):
        failures.append("%s: placements differ: %s / %s" % (name, sorted(refs)[:4], sorted(got["refs"])[:4]))

with open(result, "w") as out:
    out.write("checked %d cells\n" % checked)
    for f in failures:
        out.write(f + "\n")
