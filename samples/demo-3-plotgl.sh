# The plotter on the sample drawing: a configuration made with the program's
# own dialogue (plot file output, every other value its default), then the
# top cell plotted into DRAWING/TOP.PGL and, where hp2xx is installed,
# rendered to DRAWING/TOP.png. Sourced by demo.sh in $DEMO.
PLOTGL=$(cd "$DEMO/.." && pwd)/plotgl/plotgl

# Configure y; the title; page 1 (11 questions); F for a plot file; page 3
# (5 questions and the layer table); satisfied; stored as PLOT_1. Then the
# cell; the configuration; the plot file name; the largest scale; not
# turned; ready.
answers=$(printf 'y\n\n\n\n\n\n\n\n\n\n\n\n\nF\n\n\n\n\n\n\ny\n\nTOP\n\n\n\n\ny\n')
echo "plotgl   (a configuration PLOT_1.PCF, then TOP into a plot file)"
(cd DRAWING && printf '%s\n' "$answers" | "$PLOTGL" > ../plot.log 2> ../plot.err) || {
  cat plot.err >&2
  exit 1
}
echo "wrote in $DEMO/DRAWING:"
show DRAWING/PLOT_1.PCF DRAWING/TOP.PGL
if command -v hp2xx > /dev/null 2>&1; then
  (cd DRAWING && hp2xx -q -m png -f TOP.png TOP.PGL > /dev/null 2>&1) && show DRAWING/TOP.png
else
  echo "  (hp2xx is not installed: no picture)"
fi
echo "screens of the run: $DEMO/plot.log"
