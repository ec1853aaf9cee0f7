// Included at the very end of a test file that includes Xlib: Xlib's macros are words (None, True,
// Status, Success, ...) that code compiled after that file may use as names, so they end with it.
// No include guard: each such file includes it once, after its last use of Xlib.
#undef None
#undef True
#undef False
#undef Bool
#undef Status
#undef Success
#undef BadRequest
#undef CurrentTime
#undef Complex
#undef Below
#undef Always
#undef Opposite
#undef ConfigureRequest
