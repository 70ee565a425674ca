// Holds the file-format tests' place until the first arrive.
