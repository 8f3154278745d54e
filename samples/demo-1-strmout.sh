# The stream export tool on the sample drawing: every cell of DRAWING into
# one Calma stream file, $DEMO/SAMPLE.CSF, with the standard units; then,
# where KLayout is installed, what KLayout reads from it. Sourced by
# samples/demo.sh with the current folder $DEMO.
STRMOUT=$(cd "$DEMO/.." && pwd)/strmout/strmout

# Drawing name; the drawing is the current folder; the stream file one folder
# up; standard units and the drawing's 4 units per micrometre; no layer
# relocated; datatype 0; all cells; no report; no pause.
echo "strmout  (every cell of DRAWING into SAMPLE.CSF, 1000 CALMA units per micrometre)"
(cd DRAWING && printf 'sample\n\n..\\SAMPLE\n\n\n\n\n\nn\nn\n' | "$STRMOUT" > ../strmout.log 2> ../strmout.err) || {
  cat strmout.err >&2
  exit 1
}
echo "wrote in $DEMO:"
show SAMPLE.CSF
tail -n 1 strmout.err
if command -v klayout > /dev/null 2>&1; then
  cat > klayout-read.py << 'PY'
import pya
layout = pya.Layout()
layout.read(stream)
print("  KLayout reads library with a database unit of %g um:" % layout.dbu)
for cell in layout.each_cell():
    shapes = {}
    for index in layout.layer_indexes():
        n = cell.shapes(index).size()
        if n:
            shapes[str(layout.get_info(index))] = n
    print("    %-6s %2d references, shapes by layer/datatype: %s" % (
        cell.name, cell.child_instances(), " ".join("%s:%d" % kv for kv in sorted(shapes.items()))))
PY
  klayout -b -r klayout-read.py -rd stream=SAMPLE.CSF
fi
echo "screens: $DEMO/strmout.log"
