// A shared library that is no connection module: it exports no kyx_factory.
extern "C" __attribute__((visibility("default"))) int velto_no_connection_module() { return 0; }
