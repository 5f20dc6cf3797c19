// The client's entry point; everything else lives in app/.
int main() {
    return 0;
}
