// Headless runner: solvarion-run CASE
int main(int argc, char** argv) { return argc == 2 ? 0 : 2; }
