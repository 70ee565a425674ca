// Holds the mesh tests' place until the first arrive.
