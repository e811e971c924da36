// Links one core library and does nothing: the program whose list of shared libraries the
// check of each core library reads.
int main()
{
    return 0;
}
