#include "Application.h"
#include "Unit1.h"
#include "Unit2.h"

int main()
{
    TApplication application;
    application.Initialize();
    application.MainFormOnTaskBar = true;
    application.CreateForm(Form1);
    application.CreateForm(Form2);
    application.Run();
    return 0;
}
