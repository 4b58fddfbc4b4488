// The source of the precompiled-header targets: the headers come from their target's
// precompiled-header list.
