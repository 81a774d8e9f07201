// The game's own functions bound in place of the main loop's and the UI seam's defaults: what the
// program does at start-up before the loop runs, kept here so an end-to-end test can start the
// same game in-process.
#pragma once

void bindGameServices();
