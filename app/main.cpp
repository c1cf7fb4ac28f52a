/*
 * Starts the program, creating Form1 and Form2 before Run() so that Button1Click has a Form2 to
 * show.
 */
#include "Application.h"
#include "CommandLine.h"
#include "Unit1.h"
#include "Unit2.h"

int main(int argc, char *argv[])
{
    answerCommandLine(argc, argv);
    TApplication application;
    application.Initialize();
    application.MainFormOnTaskBar = true;
    application.CreateForm(Form1);
    application.CreateForm(Form2);
    application.Run();
    return 0;
}
