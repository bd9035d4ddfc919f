// A program that does nothing, linked to the same libraries as the client (torvessa_app): the
// floor that the start-up benchmark compares the client's start-up with.
int main() { return 0; }
