// Command line, host choice, start. (The hosts and the lifecycle are being built.)
int main() { return 0; }
