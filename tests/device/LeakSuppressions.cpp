// fontconfig keeps its caches for the life of the process (the progress
// window's skin loads fonts); they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
