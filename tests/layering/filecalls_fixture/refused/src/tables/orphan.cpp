// A source no target compiles: the check cannot read it, so it fails.
int Orphan()
{
    return 0;
}
