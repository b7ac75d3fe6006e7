// The entry point of one folder's test executable.
namespace SalesTestRegistry {
int run(int argc, char** argv);
}

int main(int argc, char** argv) {
    return SalesTestRegistry::run(argc, argv);
}
