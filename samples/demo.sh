#!/bin/sh
# The transfer tool on the sample drawing: imports its PXF files into a new
# drawing (all cells of CELLS.REF), then exports the top cell with the cells
# it places back to PXF. Run as: sh samples/demo.sh <build folder>
set -e
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PXF=$(cd "$BUILD" && pwd)/pxf/pxf
DEMO=$(cd "$BUILD" && pwd)/demo

rm -rf "$DEMO"
mkdir -p "$DEMO/SAMPLE" "$DEMO/DRAWING" "$DEMO/EXPORT"
cp "$ROOT"/samples/*.PXF "$ROOT/samples/CELLS.REF" "$DEMO/SAMPLE/"
# A new drawing starts from its allocation form and constants.
cp "$ROOT/samples/FORM.DBD" "$ROOT/samples/CONSTS.DBD" "$DEMO/DRAWING/"
cd "$DEMO"

show() {
  for f in "$@"; do printf '  %-10s %6s bytes\n' "$(basename "$f")" "$(wc -c < "$f" | tr -d ' ')"; done
}

echo "pxf } SAMPLE DRAWING   (all cells of SAMPLE/CELLS.REF into a new drawing)"
echo y | "$PXF" } SAMPLE DRAWING > import.log
echo "wrote in $DEMO/DRAWING:"
show DRAWING/CELLS.DBD DRAWING/*.BPV DRAWING/*.CEL

echo
echo "pxf { DRAWING EXPORT TOP   (TOP with the cells it places, to PXF)"
echo y | "$PXF" { DRAWING EXPORT TOP > export.log
echo "wrote in $DEMO/EXPORT:"
show EXPORT/*.PXF

echo
echo "screens of both runs: $DEMO/import.log and $DEMO/export.log"

# The other programs go on from here, each in its own part, in name order.
for part in "$ROOT"/samples/demo-*.sh; do
  [ -f "$part" ] || continue
  echo
  . "$part"
done
