10 REM Frere Jacques, as a round sung by one voice
20 PLAY "T120 O3 L4 MN"
30 PLAY "C D E C C D E C"
40 PLAY "E F G2 E F G2"
50 PLAY "L8 G A G F L4 E C L8 G A G F L4 E C"
60 PLAY "C O2 G O3 C2 C O2 G O3 C2"
70 PLAY "MS C D E C C D E C ML E F G2 E F G2"
