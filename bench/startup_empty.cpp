// A program that does nothing, linked to the libraries a headless client loads (torvessa_app,
// without the drawing module): the floor that the start-up benchmark compares the client's
// start-up with.
int main() { return 0; }
