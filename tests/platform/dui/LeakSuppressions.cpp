// Fontconfig keeps its font cache for the life of the process (Pango's
// default font map holds it); that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
