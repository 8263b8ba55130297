#pragma once

// Info text 61 for the current page: the size of its display picture AnzeigeBild, the size
// after trimming ("nachher: wie Original" while it is not trimmed) and its turn.
void ZeigeGroessenInfo();
