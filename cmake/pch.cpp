// Nothing of its own: the target built from this file compiles the
// precompiled headers that the modules and the test programs reuse (see
// cvd_precompiled_headers in Cvd.cmake).
