// Placeholder until the plot driver lands.
int main() { return 0; }
