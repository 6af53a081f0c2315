// LeakSanitizer's suppressions for the window tests: only what fontconfig keeps for the process.
// cairo's toy font faces hand their patterns to fontconfig, which keeps its parsed configuration
// and the patterns for the life of the process without a pointer LeakSanitizer can follow.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
