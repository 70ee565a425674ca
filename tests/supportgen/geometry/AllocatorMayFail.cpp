// Under AddressSanitizer a request too large for memory aborts the test binary; here it
// answers null, as the C heap does without the sanitizer, so that the tests can check
// what the support generator does when memAlloc fails.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }
