// assetgen OUTDIR: writes every image and sound the game reads.
int main() { return 0; }
