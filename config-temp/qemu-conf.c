/*
 * Compiles only where the compiler defines __ILP32__, so building it tests the target.
 */
#if !defined(__ILP32__)
#error __ILP32__ not defined
#endif
int main(void) { return 0; }
