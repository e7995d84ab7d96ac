´	º
Í!ÌÍ Stopping at the breakpoint.
$