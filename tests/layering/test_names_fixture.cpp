// Test code put back into a program: one function under a name of the form
// CVD_SCOPE::CVD_NAME, which the check of the program's symbols must refuse.
namespace CVD_SCOPE {
int CVD_NAME(int x);
int CVD_NAME(int x)
{
    return x + 1;
}
} // namespace CVD_SCOPE
