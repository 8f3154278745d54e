# Reads a stream file with KLayout and writes what it holds, structure by
# structure, one line per element, sorted, in database units:
#
#   klayout -b -r klayout_stream_dump.py -rd stream=FILE -rd result=RESULT
#
#   S name                     a structure
#   G layer datatype x,y ...   a boundary: its distinct points, sorted
#   P layer datatype width flush|extended x,y ...   a path, points in order
#   R name mirror angle x y    a reference
# The first line is "dbu" and the size of a database unit in micrometres.
import pya

layout = pya.Layout()
layout.read(stream)
lines = ["dbu %.12g" % layout.dbu]
for cell in sorted(layout.each_cell(), key=lambda c: c.name):
    body = []
    for index in layout.layer_indexes():
        info = layout.get_info(index)
        for shape in cell.shapes(index).each():
            if shape.is_path():
                path = shape.path
                ends = "extended" if path.bgn_ext == path.width // 2 and path.bgn_ext > 0 else "flush"
                if path.bgn_ext not in (0, path.width // 2) or path.round:
                    ends = "other"
                points = " ".join("%d,%d" % (p.x, p.y) for p in path.each_point())
                body.append("P %d %d %d %s %s" % (info.layer, info.datatype, path.width, ends, points))
            elif shape.is_box() or shape.is_polygon() or shape.is_simple_polygon():
                polygon = shape.polygon
                points = sorted(set((p.x, p.y) for p in polygon.each_point_hull()))
                body.append("G %d %d %s" % (info.layer, info.datatype, " ".join("%d,%d" % p for p in points)))
            else:
                body.append("? %s" % shape)
    for inst in cell.each_inst():
        t = inst.cell_inst.trans
        body.append("R %s %d %d %d %d" % (layout.cell(inst.cell_inst.cell_index).name, 1 if t.is_mirror() else 0,
                                          t.angle * 90, t.disp.x, t.disp.y))
    lines.append("S " + cell.name)
    lines.extend(sorted(body))
with open(result, "w") as out:
    out.write("\n".join(lines) + "\n")
