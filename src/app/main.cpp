// The program's entry. The shell's start-up (Hauptprogramm) arrives with the ui library.
int main() { return 0; }
