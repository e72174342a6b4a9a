// Linked into a copy of the simulated controller's module file: a call of a
// function that no library defines. The file links only because the linker is
// told to leave the reference open, and it loads only if the loader binds
// function references lazily, on their first call.
extern "C" void velto_function_defined_nowhere();

extern "C" __attribute__((visibility("default"))) void velto_call_function_defined_nowhere() {
    velto_function_defined_nowhere();
}
