// Holds the mesh library's place until its first sources arrive.
