// SPDX-License-Identifier: GPL-2.0-or-later
// The peer of the program's start-up: a main that does nothing, linked like the
// program (the core library and every library it links), so that timing it
// shows what loading those libraries costs by itself.
int main() { return 0; }
