// Keeps the toolkit's drawing libraries in the process once a module using the toolkit is loaded.
#pragma once

// cairo, pixman and fontconfig keep process-wide state (pixman's implementation table,
// fontconfig's configuration, cairo's caches) that would be lost, and reported as leaked, if
// they were unloaded together with a plug-in module. Marks them never to be unloaded; the
// module itself can still be unloaded. Runs when the module is loaded and does its work once;
// the toolkit's editor base calls it too, which keeps it in every module that has an editor.
void keepDrawingLibrariesLoaded();
