<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <translation>LTR</translation>
    </message>
</context>
<context>
    <name>ResourceStrings</name>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Selected parameters do not allow any characters to be used for generating a password.</source>
        <translation>Mit den gewählten Einstellungen steht kein Zeichen zur Verfügung, aus dem ein Passwort erzeugt werden kann.</translation>
    </message>
    <message>
        <source>Characters to be used for password:</source>
        <translation>Zeichen, aus denen die Passwörter bestehen:</translation>
    </message>
    <message>
        <source>No duplicated passwords have been found.</source>
        <translation>Es wurden keine doppelten Passwörter gefunden.</translation>
    </message>
    <message>
        <source>Found at least one duplicated password:</source>
        <translation>Mindestens ein Passwort kommt doppelt vor:</translation>
    </message>
    <message>
        <source>Error occurred while running in command line mode.</source>
        <translation>Bei der Ausführung über die Befehlszeile ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht angelegt werden. %2</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht geöffnet werden. %2</translation>
    </message>
    <message>
        <source>Cannot open clipboard: %1</source>
        <translation>Die Zwischenablage kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>Out of system resources</source>
        <translation>Die Systemressourcen reichen nicht aus</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Fehler beim Schreiben</translation>
    </message>
    <message>
        <source>Stream write error: &quot;%1&quot;: %2</source>
        <translation>Fehler beim Schreiben: „%1“: %2</translation>
    </message>
    <message>
        <source>Cannot replace file &quot;%1&quot; safely: no new file can be created in its folder (%2), and writing over the file itself could leave it damaged. The file is left as it was; use a folder in which you may create files</source>
        <translation>Die Datei „%1“ kann nicht sicher ersetzt werden: In ihrem Ordner kann keine neue Datei angelegt werden (%2), und die Datei selbst zu überschreiben könnte sie beschädigen. Die Datei bleibt, wie sie war; wählen Sie einen Ordner, in dem Sie Dateien anlegen dürfen</translation>
    </message>
    <message>
        <source>Kestrix cannot find its own path: %1</source>
        <translation>Kestrix kann den eigenen Pfad nicht ermitteln: %1</translation>
    </message>
    <message>
        <source>No display is available</source>
        <translation>Es ist keine Anzeige verfügbar</translation>
    </message>
    <message>
        <source>The display did not hand the clipboard over</source>
        <translation>Die Anzeige hat die Zwischenablage nicht übergeben</translation>
    </message>
    <message>
        <source>This Wayland compositor lets only a window with the focus set the clipboard, and no X display answers; run XWayland (DISPLAY), or a compositor with the data-control protocol, such as KDE Plasma or sway</source>
        <translation>Dieser Wayland-Compositor lässt nur ein Fenster mit dem Fokus die Zwischenablage setzen, und keine X-Anzeige antwortet; starten Sie XWayland (DISPLAY) oder einen Compositor mit dem Data-Control-Protokoll, etwa KDE Plasma oder sway</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>Could not open the following file:<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>Error: %2 (%3).</source>
        <translation>Die folgende Datei konnte nicht geöffnet werden:<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>Fehler: %2 (%3).</translation>
    </message>
    <message>
        <source>Could not open the following file:<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>%2 could not be started: %3. It comes with the xdg-utils package.</source>
        <translation>Die folgende Datei konnte nicht geöffnet werden:<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>%2 konnte nicht gestartet werden: %3. Es gehört zum Paket xdg-utils.</translation>
    </message>
    <message>
        <source>Command line parameters:<byte value="xd"/><byte value="xd"/>%1 &lt;filename&gt; - generate passwords and store them in the specified file.<byte value="xd"/>%2 - generate passwords and copy them into the clipboard.</source>
        <translation>Befehlszeilenparameter:<byte value="xd"/><byte value="xd"/>%1 &lt;Dateiname&gt; – Passwörter erzeugen und in der angegebenen Datei speichern.<byte value="xd"/>%2 – Passwörter erzeugen und in die Zwischenablage kopieren.</translation>
    </message>
    <message>
        <source>Strength: %1 bits per password (%2 characters, %3 drawn)</source>
        <translation>Stärke: %1 Bit je Passwort (%2 Zeichen, %3 gezogen)</translation>
    </message>
    <message>
        <source>Strength: %1 bits per password (%2 characters, %3 distinct, %4 drawn)</source>
        <translation>Stärke: %1 Bit je Passwort (%2 Zeichen, %3 verschiedene, %4 gezogen)</translation>
    </message>
    <message>
        <source>Strength: %1 bits per password (1 character, %2 drawn)</source>
        <translation>Stärke: %1 Bit je Passwort (1 Zeichen, %2 gezogen)</translation>
    </message>
    <message>
        <source>No characters to draw from</source>
        <translation>Keine Zeichen zur Auswahl</translation>
    </message>
    <message>
        <source>An attacker who knows these settings needs about 2 to the power of this figure guesses to be sure of finding a password, and half as many on average.</source>
        <translation>Wer diese Einstellungen kennt, braucht etwa 2 hoch diese Zahl Versuche, um ein Passwort sicher zu finden, und im Mittel halb so viele.</translation>
    </message>
    <message>
        <source>A character that the pool holds twice (a doubled digit, a custom character typed twice) is drawn twice as often as one it holds once. With every distinct character held equally often the figure is the drawn characters times log2 of the distinct ones; otherwise it is less.</source>
        <translation>Ein Zeichen, das der Vorrat zweimal enthält (eine verdoppelte Ziffer, ein zweimal eingegebenes eigenes Zeichen), wird doppelt so oft gezogen wie eines, das er einmal enthält. Ist jedes verschiedene Zeichen gleich oft enthalten, ist die Zahl die gezogenen Zeichen mal log2 der verschiedenen; sonst ist sie kleiner.</translation>
    </message>
    <message>
        <source>Increase</source>
        <translation>Erhöhen</translation>
    </message>
    <message>
        <source>Decrease</source>
        <translation>Verringern</translation>
    </message>
    <message>
        <source>%1 increase</source>
        <translation>%1 erhöhen</translation>
    </message>
    <message>
        <source>%1 decrease</source>
        <translation>%1 verringern</translation>
    </message>
    <message>
        <source>Beta</source>
        <translation>Beta</translation>
    </message>
    <message>
        <source>Kestrix needs a display: DISPLAY and WAYLAND_DISPLAY name none that answers. Use /file NAME to generate passwords without one.</source>
        <translation>Kestrix braucht eine Anzeige: DISPLAY und WAYLAND_DISPLAY nennen keine, die antwortet. Mit /file NAME erzeugen Sie Passwörter auch ohne Anzeige.</translation>
    </message>
    <message>
        <source>The password length is too short for every chosen character class: a password needs at least %1 characters to hold one of each.</source>
        <translation>Die Passwortlänge reicht nicht für jede gewählte Zeichenklasse: Ein Passwort braucht mindestens %1 Zeichen, um aus jeder eines zu enthalten.</translation>
    </message>
    <message>
        <source>The custom format shows too few drawn characters for every chosen character class: it shows %1, and a password needs at least %2 to hold one of each.</source>
        <translation>Das eigene Format zeigt zu wenige gezogene Zeichen für jede gewählte Zeichenklasse: Es zeigt %1, und ein Passwort braucht mindestens %2, um aus jeder eines zu enthalten.</translation>
    </message>
    <message>
        <source>Every chosen character class at least once is out of reach with these options: fewer than one password in 1000 drawn would hold one of each. Choose longer passwords or fewer extra characters, or switch the option off.</source>
        <translation>Jede gewählte Zeichenklasse mindestens einmal ist mit diesen Einstellungen nicht erreichbar: Weniger als eines von 1000 gezogenen Passwörtern enthielte aus jeder eines. Wählen Sie längere Passwörter oder weniger zusätzliche Zeichen, oder schalten Sie die Option aus.</translation>
    </message>
    <message>
        <source>, every chosen class at least once</source>
        <translation>, jede gewählte Klasse mindestens einmal</translation>
    </message>
    <message>
        <source>No passwords: every chosen class at least once is out of reach</source>
        <translation>Keine Passwörter: Jede gewählte Klasse mindestens einmal ist nicht erreichbar</translation>
    </message>
</context>
<context>
    <name>TFormAbout</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Ctrl+C copies the version line.</source>
        <translation>Strg+C kopiert die Versionszeile.</translation>
    </message>
    <message>
        <source>Kestrix logo</source>
        <translation>Kestrix-Logo</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Author:</source>
        <translation>Autor:</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>Website:</source>
        <translation>Website:</translation>
    </message>
    <message>
        <source>Translation:</source>
        <translation>Übersetzung:</translation>
    </message>
    <message>
        <source>#Translator#</source>
        <translation>Die Kestrix-Entwickler</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Parameters:</source>
        <translation>Einstellungen:</translation>
    </message>
    <message>
        <source>Password length:</source>
        <translation>Passwortlänge:</translation>
    </message>
    <message>
        <source>Number of passwords:</source>
        <translation>Anzahl der Passwörter:</translation>
    </message>
    <message>
        <source>Use lower letters:</source>
        <translation>Kleinbuchstaben verwenden:</translation>
    </message>
    <message>
        <source>Use upper letters:</source>
        <translation>Großbuchstaben verwenden:</translation>
    </message>
    <message>
        <source>Use digits:</source>
        <translation>Ziffern verwenden:</translation>
    </message>
    <message>
        <source>Double digit probability:</source>
        <translation>Doppelte Ziffernwahrscheinlichkeit:</translation>
    </message>
    <message>
        <source>No similar characters:</source>
        <translation>Keine ähnlichen Zeichen:</translation>
    </message>
    <message>
        <source>Use custom characters:</source>
        <translation>Eigene Zeichen verwenden:</translation>
    </message>
    <message>
        <source>Use custom format:</source>
        <translation>Eigenes Format verwenden:</translation>
    </message>
    <message>
        <source>Extra characters for the passwords</source>
        <translation>Zusätzliche Zeichen für die Passwörter</translation>
    </message>
    <message>
        <source>Layout template of each password, such as 4-*-4</source>
        <translation>Vorlage für den Aufbau jedes Passworts, etwa 4-*-4</translation>
    </message>
    <message>
        <source>Generate passwords</source>
        <translation>Passwörter erzeugen</translation>
    </message>
    <message>
        <source>Passwords</source>
        <translation>Passwörter</translation>
    </message>
    <message>
        <source>One password per line</source>
        <translation>Ein Passwort je Zeile</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Aktionen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Save passwords</source>
        <translation>Passwörter speichern</translation>
    </message>
    <message>
        <source>Show characters</source>
        <translation>Zeichen anzeigen</translation>
    </message>
    <message>
        <source>Check uniqueness</source>
        <translation>Auf Doppelte prüfen</translation>
    </message>
    <message>
        <source>Convert to upper case</source>
        <translation>In Großbuchstaben umwandeln</translation>
    </message>
    <message>
        <source>Convert to lower case</source>
        <translation>In Kleinbuchstaben umwandeln</translation>
    </message>
    <message>
        <source>Convert to random case</source>
        <translation>In zufällige Groß-/Kleinschreibung umwandeln</translation>
    </message>
    <message>
        <source>Website (online)</source>
        <translation>Website (online)</translation>
    </message>
    <message>
        <source>Forum (online)</source>
        <translation>Forum (online)</translation>
    </message>
    <message>
        <source>Version History</source>
        <translation>Versionsgeschichte</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Command Line Use</source>
        <translation>Befehlszeile</translation>
    </message>
</context>
</TS>
