/* Resource numbers of gribolin.scr, shared by the resource script and the
   backend.  Plain defines: the resource compiler reads this file too. */
#pragma once

/* The manifest Windows reads when it starts the program
   (CREATEPROCESS_MANIFEST_RESOURCE_ID). */
#define GRIBOLIN_MANIFEST 1
/* The program's icon; the first icon is the one Windows shows for the file. */
#define GRIBOLIN_ICON 1
/* Picture store n (0 to 35) is the bitmap GRIBOLIN_PICTURE_FIRST + n. */
#define GRIBOLIN_PICTURE_FIRST 100
/* String 1 of a screen saver is the name Windows lists it under. */
#define GRIBOLIN_SAVER_NAME 1
