// GDI+ started once for the whole process while anything of the toolkit needs it.
#pragma once

// Every holder counts: the first starts GDI+, the last shuts it down. Never from DllMain (GDI+
// must not be started under the loader lock); the editor and the picture decoder hold one.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();

    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

    // False when GDI+ could not be started; nothing may be drawn or decoded then.
    bool isStarted() const { return started; }

private:
    bool started = false;
};
