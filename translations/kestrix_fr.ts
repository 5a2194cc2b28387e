<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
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
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Selected parameters do not allow any characters to be used for generating a password.</source>
        <translation>Les paramètres choisis ne laissent aucun caractère pour générer un mot de passe.</translation>
    </message>
    <message>
        <source>Characters to be used for password:</source>
        <translation>Caractères utilisés pour les mots de passe :</translation>
    </message>
    <message>
        <source>No duplicated passwords have been found.</source>
        <translation>Aucun mot de passe en double n’a été trouvé.</translation>
    </message>
    <message>
        <source>Found at least one duplicated password:</source>
        <translation>Au moins un mot de passe apparaît en double :</translation>
    </message>
    <message>
        <source>Error occurred while running in command line mode.</source>
        <translation>Une erreur s’est produite pendant l’exécution en ligne de commande.</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Impossible de créer le fichier « %1 ». %2</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Impossible d’ouvrir le fichier « %1 ». %2</translation>
    </message>
    <message>
        <source>Cannot open clipboard: %1</source>
        <translation>Impossible d’ouvrir le presse-papiers : %1</translation>
    </message>
    <message>
        <source>Out of system resources</source>
        <translation>Ressources système insuffisantes</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Erreur d’écriture</translation>
    </message>
    <message>
        <source>Stream write error: &quot;%1&quot;: %2</source>
        <translation>Erreur d’écriture : « %1 » : %2</translation>
    </message>
    <message>
        <source>Cannot replace file &quot;%1&quot; safely: no new file can be created in its folder (%2), and writing over the file itself could leave it damaged. The file is left as it was; use a folder in which you may create files</source>
        <translation>Impossible de remplacer le fichier « %1 » en toute sécurité : aucun nouveau fichier ne peut être créé dans son dossier (%2), et écrire sur le fichier lui-même pourrait l’endommager. Le fichier reste tel quel ; choisissez un dossier dans lequel vous pouvez créer des fichiers</translation>
    </message>
    <message>
        <source>Kestrix cannot find its own path: %1</source>
        <translation>Kestrix ne trouve pas son propre chemin : %1</translation>
    </message>
    <message>
        <source>No display is available</source>
        <translation>Aucun affichage n’est disponible</translation>
    </message>
    <message>
        <source>The display did not hand the clipboard over</source>
        <translation>L’affichage n’a pas cédé le presse-papiers</translation>
    </message>
    <message>
        <source>This Wayland compositor lets only a window with the focus set the clipboard, and no X display answers; run XWayland (DISPLAY), or a compositor with the data-control protocol, such as KDE Plasma or sway</source>
        <translation>Ce compositeur Wayland ne laisse qu’une fenêtre active définir le presse-papiers, et aucun affichage X ne répond ; lancez XWayland (DISPLAY) ou un compositeur doté du protocole data-control, comme KDE Plasma ou sway</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Mémoire insuffisante</translation>
    </message>
    <message>
        <source>Could not open the following file:<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>Error: %2 (%3).</source>
        <translation>Impossible d’ouvrir le fichier suivant :<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>Erreur : %2 (%3).</translation>
    </message>
    <message>
        <source>Could not open the following file:<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>%2 could not be started: %3. It comes with the xdg-utils package.</source>
        <translation>Impossible d’ouvrir le fichier suivant :<byte value="xd"/><byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>%2 n’a pas pu être lancé : %3. Il est fourni par le paquet xdg-utils.</translation>
    </message>
    <message>
        <source>Command line parameters:<byte value="xd"/><byte value="xd"/>%1 &lt;filename&gt; - generate passwords and store them in the specified file.<byte value="xd"/>%2 - generate passwords and copy them into the clipboard.</source>
        <translation>Paramètres de la ligne de commande :<byte value="xd"/><byte value="xd"/>%1 &lt;fichier&gt; – génère des mots de passe et les enregistre dans le fichier indiqué.<byte value="xd"/>%2 – génère des mots de passe et les copie dans le presse-papiers.</translation>
    </message>
    <message>
        <source>Strength: %1 bits per password (%2 characters, %3 drawn)</source>
        <translation>Force : %1 bits par mot de passe (%2 caractères, %3 tirés)</translation>
    </message>
    <message>
        <source>Strength: %1 bits per password (%2 characters, %3 distinct, %4 drawn)</source>
        <translation>Force : %1 bits par mot de passe (%2 caractères, %3 distincts, %4 tirés)</translation>
    </message>
    <message>
        <source>Strength: %1 bits per password (1 character, %2 drawn)</source>
        <translation>Force : %1 bits par mot de passe (1 caractère, %2 tirés)</translation>
    </message>
    <message>
        <source>No characters to draw from</source>
        <translation>Aucun caractère à tirer</translation>
    </message>
    <message>
        <source>An attacker who knows these settings needs about 2 to the power of this figure guesses to be sure of finding a password, and half as many on average.</source>
        <translation>Un attaquant qui connaît ces réglages doit essayer environ 2 puissance ce nombre de fois pour être sûr de trouver un mot de passe, et moitié moins en moyenne.</translation>
    </message>
    <message>
        <source>A character that the pool holds twice (a doubled digit, a custom character typed twice) is drawn twice as often as one it holds once. With every distinct character held equally often the figure is the drawn characters times log2 of the distinct ones; otherwise it is less.</source>
        <translation>Un caractère présent deux fois dans la réserve (un chiffre doublé, un caractère personnalisé saisi deux fois) est tiré deux fois plus souvent qu’un caractère présent une fois. Si chaque caractère distinct est présent autant de fois, le nombre vaut les caractères tirés fois log2 des caractères distincts ; sinon il est plus petit.</translation>
    </message>
    <message>
        <source>Increase</source>
        <translation>Augmenter</translation>
    </message>
    <message>
        <source>Decrease</source>
        <translation>Diminuer</translation>
    </message>
    <message>
        <source>%1 increase</source>
        <translation>%1 augmenter</translation>
    </message>
    <message>
        <source>%1 decrease</source>
        <translation>%1 diminuer</translation>
    </message>
    <message>
        <source>Beta</source>
        <translation>Bêta</translation>
    </message>
    <message>
        <source>Kestrix needs a display: DISPLAY and WAYLAND_DISPLAY name none that answers. Use /file NAME to generate passwords without one.</source>
        <translation>Kestrix a besoin d’un affichage : DISPLAY et WAYLAND_DISPLAY n’en désignent aucun qui réponde. Utilisez /file NOM pour générer des mots de passe sans affichage.</translation>
    </message>
    <message>
        <source>The password length is too short for every chosen character class: a password needs at least %1 characters to hold one of each.</source>
        <translation>La longueur du mot de passe est trop courte pour chaque classe de caractères choisie : un mot de passe doit compter au moins %1 caractères pour en contenir un de chacune.</translation>
    </message>
    <message>
        <source>The custom format shows too few drawn characters for every chosen character class: it shows %1, and a password needs at least %2 to hold one of each.</source>
        <translation>Le format personnalisé montre trop peu de caractères tirés pour chaque classe choisie : il en montre %1, et un mot de passe en demande au moins %2 pour en contenir un de chacune.</translation>
    </message>
    <message>
        <source>Every chosen character class at least once is out of reach with these options: fewer than one password in 1000 drawn would hold one of each. Choose longer passwords or fewer extra characters, or switch the option off.</source>
        <translation>Chaque classe de caractères choisie au moins une fois est hors de portée avec ces réglages : moins d’un mot de passe tiré sur 1000 en contiendrait un de chacune. Choisissez des mots de passe plus longs ou moins de caractères supplémentaires, ou désactivez l’option.</translation>
    </message>
    <message>
        <source>, every chosen class at least once</source>
        <translation>, chaque classe choisie au moins une fois</translation>
    </message>
    <message>
        <source>No passwords: every chosen class at least once is out of reach</source>
        <translation>Aucun mot de passe : chaque classe choisie au moins une fois est hors de portée</translation>
    </message>
</context>
<context>
    <name>TFormAbout</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Ctrl+C copies the version line.</source>
        <translation>Ctrl+C copie la ligne de version.</translation>
    </message>
    <message>
        <source>Kestrix logo</source>
        <translation>Logo de Kestrix</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version :</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Date :</translation>
    </message>
    <message>
        <source>Author:</source>
        <translation>Auteur :</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>Courriel :</translation>
    </message>
    <message>
        <source>Website:</source>
        <translation>Site web :</translation>
    </message>
    <message>
        <source>Translation:</source>
        <translation>Traduction :</translation>
    </message>
    <message>
        <source>#Translator#</source>
        <translation>Les développeurs de Kestrix</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Parameters:</source>
        <translation>Paramètres :</translation>
    </message>
    <message>
        <source>Password length:</source>
        <translation>Longueur du mot de passe :</translation>
    </message>
    <message>
        <source>Number of passwords:</source>
        <translation>Nombre de mots de passe :</translation>
    </message>
    <message>
        <source>Use lower letters:</source>
        <translation>Lettres minuscules :</translation>
    </message>
    <message>
        <source>Use upper letters:</source>
        <translation>Lettres majuscules :</translation>
    </message>
    <message>
        <source>Use digits:</source>
        <translation>Chiffres :</translation>
    </message>
    <message>
        <source>Double digit probability:</source>
        <translation>Chiffres deux fois plus probables :</translation>
    </message>
    <message>
        <source>No similar characters:</source>
        <translation>Sans caractères semblables :</translation>
    </message>
    <message>
        <source>Use custom characters:</source>
        <translation>Caractères personnalisés :</translation>
    </message>
    <message>
        <source>Use custom format:</source>
        <translation>Format personnalisé :</translation>
    </message>
    <message>
        <source>Extra characters for the passwords</source>
        <translation>Caractères supplémentaires pour les mots de passe</translation>
    </message>
    <message>
        <source>Layout template of each password, such as 4-*-4</source>
        <translation>Modèle de chaque mot de passe, par exemple 4-*-4</translation>
    </message>
    <message>
        <source>Generate passwords</source>
        <translation>Générer les mots de passe</translation>
    </message>
    <message>
        <source>Passwords</source>
        <translation>Mots de passe</translation>
    </message>
    <message>
        <source>One password per line</source>
        <translation>Un mot de passe par ligne</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Actions</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Édition</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Save passwords</source>
        <translation>Enregistrer les mots de passe</translation>
    </message>
    <message>
        <source>Show characters</source>
        <translation>Afficher les caractères</translation>
    </message>
    <message>
        <source>Check uniqueness</source>
        <translation>Rechercher les doublons</translation>
    </message>
    <message>
        <source>Convert to upper case</source>
        <translation>Convertir en majuscules</translation>
    </message>
    <message>
        <source>Convert to lower case</source>
        <translation>Convertir en minuscules</translation>
    </message>
    <message>
        <source>Convert to random case</source>
        <translation>Convertir en casse aléatoire</translation>
    </message>
    <message>
        <source>Website (online)</source>
        <translation>Site web (en ligne)</translation>
    </message>
    <message>
        <source>Forum (online)</source>
        <translation>Forum (en ligne)</translation>
    </message>
    <message>
        <source>Version History</source>
        <translation>Historique des versions</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Command Line Use</source>
        <translation>Utilisation en ligne de commande</translation>
    </message>
</context>
</TS>
