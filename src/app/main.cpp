#include "app/main_window.h"
#include "app/standard_streams.h"

int main(int argc, char **argv)
{
    standard_streams_attach();
    return app_main(argc, argv);
}
