# Lateness histograms of the tick source beside cyclictest's, idle and under stress-ng.
# gnuplot -e "dir='DIR'; out='FILE.png'" tick-lateness.gp, with DIR holding the .dat files that
# sb-bench-tick-timing --histograms writes for the labels idle and stress.
set terminal pngcairo size 1200,480 font "DejaVu Sans,10"
set output out
set multiplot layout 1,2 title "Tick start after its deadline (period 54925 us)"
set logscale xy
set xlabel "lateness (us)"
set ylabel "ticks"
set grid
set key top right
set yrange [0.8:*]
# Ten bins to a decade: a 1 us histogram is too sparse to read on a log scale.
bin(us) = 10 ** (floor(log10(us + 1) * 10) / 10.0)
do for [label in "idle stress"] {
  set title label eq "idle" ? "idle machine" : "stress-ng --cpu on every core"
  plot dir."/".label."-ticks.dat" using (bin($1)):2 smooth frequency with points pt 7 ps 1.2 \
         title "scoreboard tick source", \
       dir."/".label."-cyclictest.dat" using (bin($1)):2 smooth frequency with points pt 6 ps 1.6 lw 2 \
         title "cyclictest"
}
unset multiplot
