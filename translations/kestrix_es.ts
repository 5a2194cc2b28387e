<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>ResourceStrings</name>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected parameters do not allow any characters to be used for generating a password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Characters to be used for password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No duplicated passwords have been found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Found at least one duplicated password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error occurred while running in command line mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open clipboard: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Out of system resources</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stream write error: &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot replace file &quot;%1&quot; safely: no new file can be created in its folder (%2), and writing over the file itself could leave it damaged. The file is left as it was; use a folder in which you may create files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kestrix cannot find its own path: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No display is available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The display did not hand the clipboard over</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This Wayland compositor lets only a window with the focus set the clipboard, and no X display answers; run XWayland (DISPLAY), or a compositor with the data-control protocol, such as KDE Plasma or sway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open the following file:<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>Error: %2 (%3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open the following file:<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>%2 could not be started: %3. It comes with the xdg-utils package.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command line parameters:<byte value="xd"/><byte value="xd"/>%1 &lt;filename&gt; - generate passwords and store them in the specified file.<byte value="xd"/>%2 - generate passwords and copy them into the clipboard.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strength: %1 bits per password (%2 characters, %3 drawn)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strength: %1 bits per password (%2 characters, %3 distinct, %4 drawn)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strength: %1 bits per password (1 character, %2 drawn)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No characters to draw from</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An attacker who knows these settings needs about 2 to the power of this figure guesses to be sure of finding a password, and half as many on average.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A character that the pool holds twice (a doubled digit, a custom character typed twice) is drawn twice as often as one it holds once. With every distinct character held equally often the figure is the drawn characters times log2 of the distinct ones; otherwise it is less.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decrease</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 increase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 decrease</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Beta</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kestrix needs a display: DISPLAY and WAYLAND_DISPLAY name none that answers. Use /file NAME to generate passwords without one.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFormAbout</name>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+C copies the version line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kestrix logo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Website:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Translation:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>#Translator#</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Parameters:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password length:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of passwords:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use lower letters:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use upper letters:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use digits:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double digit probability:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No similar characters:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use custom characters:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use custom format:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extra characters for the passwords</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layout template of each password, such as 4-*-4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate passwords</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Passwords</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One password per line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Actions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save passwords</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check uniqueness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert to upper case</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert to lower case</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert to random case</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Website (online)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forum (online)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command Line Use</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
