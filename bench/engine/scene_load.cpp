// Benchmark placeholder; filled in by its area.
